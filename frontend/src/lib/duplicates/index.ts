export * from './keep';
export * from './progress';
