import { isZipPath } from '../../lib/fileops/rules';
import { compressEntry, computeHash, decompressEntry, moveTo, openModal, pasteInto, useAppState, useAppStore, useT } from '../../lib/state';
import type { FileEntry } from '../../lib/types';
import { MenuItem, type MenuAct } from './contextMenuItem';

/** The context menu's file operations: compress or decompress, paste into, move, hash, decrypt and encrypt. */
export function ContextFileOpItems({ entry, act }: { entry: FileEntry; act: MenuAct }) {
  const t = useT();
  const store = useAppStore();
  const clipboard = useAppState((s) => s.clipboard);
  return (
    <>
      {entry.kind === 'archive' ? (
        <MenuItem name="decompress" label={t('ctxDecompress')} onClick={act(() => void decompressEntry(store, entry))} />
      ) : (
        <MenuItem name="compress" label={t('ctxCompressZip')} onClick={act(() => void compressEntry(store, entry))} />
      )}
      {entry.is_dir && clipboard !== null && (
        <MenuItem name="paste" label={t('ctxPasteInto')} onClick={act(() => void pasteInto(store, entry.path))} />
      )}
      <MenuItem name="move" label={t('moveToBtn')} onClick={act(() => void moveTo(store, [entry.path]))} />
      {!entry.is_dir && <MenuItem name="hash" label={t('ctxHash')} onClick={act(() => void computeHash(store, entry))} />}
      {!entry.is_dir && isZipPath(entry.path) && (
        <MenuItem name="decrypt" label={t('ctxDecrypt')} onClick={act(() => openModal(store, 'zip-decrypt', entry))} />
      )}
      <MenuItem name="encrypt" label={t('ctxExportEncZip')} onClick={act(() => openModal(store, 'enc-zip', entry))} />
    </>
  );
}
