export * from './keep';
export * from './operations';
