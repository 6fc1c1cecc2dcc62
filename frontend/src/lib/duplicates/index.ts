export * from './keep';
export * from './operations';
export * from './progress';
