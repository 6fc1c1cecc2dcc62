export * from './scope';
export * from './operations';
