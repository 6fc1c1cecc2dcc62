export * from './updater';
export * from './progress';
