export { splitByCodePoints, type HighlightParts } from './highlight';
export { createDebouncer, NAME_SEARCH_DELAY_MS, SEMANTIC_SEARCH_DELAY_MS, type Debouncer } from './debounce';
export { isPathWithin } from './rootPrefix';
export { resultClick, type ResultClick, type ResultClickContext } from './resultClick';
export { matchLineFor, MATCH_LINE_SPAN, type MatchLine } from './matchLine';
export { machineScopeLabel } from './scopeLabel';
