export { SearchGroup } from './SearchGroup';
export { ReturnBar, SearchScreen } from './SearchScreen';
