/** The back end's events that the page follows. */
export const EVENTS = {
  searchFilesPartial: 'search-files-partial',
  contentSearchPartial: 'content-search-partial',
  kindFilesPartial: 'kind-files-partial',
  duplicatesPartial: 'duplicates-partial',
  duplicatesProgress: 'duplicates-progress',
  indexProgress: 'index-progress',
  modelDownloadProgress: 'model-download-progress',
  classifyProgress: 'classify-progress',
  encZipProgress: 'enc-zip-progress',
} as const;

export type EventName = (typeof EVENTS)[keyof typeof EVENTS];
