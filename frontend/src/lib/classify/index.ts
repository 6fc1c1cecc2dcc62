export * from './categories';
export * from './operations';
export * from './plan';
export * from './progress';
