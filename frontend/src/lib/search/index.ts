export { splitByCodePoints, type HighlightParts } from './highlight';
export { createDebouncer, NAME_SEARCH_DELAY_MS, SEMANTIC_SEARCH_DELAY_MS, type Debouncer } from './debounce';
export { isPathWithin } from './rootPrefix';
export * from './operations';
export { aiReady, indexedRootFor, runSemanticSearch } from './semantic';
