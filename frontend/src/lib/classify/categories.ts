import { t, type TextKey } from '../i18n';

/** Text key of each category id of the built-in scheme: six groups and their categories. */
const LABEL_KEYS: Record<string, TextKey> = {
  work: 'aiCatWork',
  life: 'aiCatLife',
  education: 'aiCatEducation',
  family: 'aiCatFamily',
  assets: 'aiCatAssets',
  media: 'aiCatMedia',
  finance: 'aiCatFinance',
  tech: 'aiCatTech',
  hr: 'aiCatHr',
  project: 'aiCatProject',
  marketing: 'aiCatMarketing',
  legal: 'aiCatLegal',
  meeting: 'aiCatMeeting',
  personal: 'aiCatPersonal',
  health: 'aiCatHealth',
  household: 'aiCatHousehold',
  recipe: 'aiCatRecipe',
  travel: 'aiCatTravel',
  insurance: 'aiCatInsurance',
  shopping: 'aiCatShopping',
  resume: 'aiCatResume',
  study: 'aiCatStudy',
  exam: 'aiCatExam',
  language: 'aiCatLanguage',
  kids_edu: 'aiCatKidsEdu',
  kids_health: 'aiCatKidsHealth',
  identity: 'aiCatIdentity',
  assets_doc: 'aiCatAssetsDoc',
  media_files: 'aiCatMediaFiles',
  design: 'aiCatDesign',
  pending: 'aiCatPending',
};

/** Accent colour of each category id; the fallback category has none. */
const COLOURS: Record<string, string> = {
  work: '#3b82f6',
  life: '#f97316',
  education: '#8b5cf6',
  family: '#ec4899',
  assets: '#d97706',
  media: '#06b6d4',
  finance: '#10b981',
  tech: '#3b82f6',
  hr: '#f97316',
  project: '#6366f1',
  marketing: '#ec4899',
  legal: '#ef4444',
  meeting: '#06b6d4',
  personal: '#8b5cf6',
  health: '#f43f5e',
  household: '#d97706',
  recipe: '#65a30d',
  travel: '#0ea5e9',
  insurance: '#14b8a6',
  shopping: '#c026d3',
  resume: '#4f46e5',
  study: '#2563eb',
  exam: '#dc2626',
  language: '#059669',
  kids_edu: '#7c3aed',
  kids_health: '#e11d48',
  identity: '#475569',
  assets_doc: '#92400e',
  media_files: '#0e7490',
  design: '#d946ef',
};

/** Colours of categories without one of their own, picked by a hash of the name. */
export const FALLBACK_PALETTE = [
  '#3b82f6',
  '#10b981',
  '#f97316',
  '#8b5cf6',
  '#ec4899',
  '#06b6d4',
  '#d97706',
  '#14b8a6',
  '#6366f1',
  '#f43f5e',
  '#65a30d',
  '#c026d3',
] as const;

/** djb2 over the UTF-16 code units of `text`, kept to 32 bits. */
export function djb2(text: string): number {
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) + text.charCodeAt(i)) >>> 0;
  return h;
}

/** The label of a built-in category id in the current language, else `name`. */
export function categoryLabel(id: string | undefined, name: string): string {
  const key = id !== undefined && Object.hasOwn(LABEL_KEYS, id) ? LABEL_KEYS[id] : undefined;
  return key === undefined ? name : t(key);
}

/** The accent colour of a built-in category id, else a palette colour chosen by `name`. */
export function categoryColour(id: string | undefined, name: string): string {
  if (id !== undefined && Object.hasOwn(COLOURS, id)) return COLOURS[id];
  return FALLBACK_PALETTE[djb2(name) % FALLBACK_PALETTE.length];
}
