export * from './categories';
export * from './plan';
export * from './progress';
