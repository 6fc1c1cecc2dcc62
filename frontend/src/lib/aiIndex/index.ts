export * from './progress';
export * from './roots';
