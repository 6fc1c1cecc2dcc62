export * from './operations';
export * from './progress';
export * from './roots';
