import { Fragment, useEffect, useRef, type ReactNode } from 'react';
import {
  categoryColour,
  categoryGroups,
  categoryLabel,
  GROUP_ROWS,
  percent,
  PROTECTED_GROUP,
  UNCLASSIFIED_GROUP,
  type CategoryGroup,
} from '../../lib/classify';
import { parentDir } from '../../lib/format';
import {
  useAppState,
  useAppStore,
  useT,
  cancelRename,
  deleteCategory,
  renameCategory,
  showAllRows,
  startRename,
  toggleCategory,
  typeRenameText,
} from '../../lib/state';
import type { ClassifyItem, ClassifyPlan } from '../../lib/types';
import { ButtonIcon, SmallFileIcon } from '../icons';
import { KIND_DRAWINGS } from '../icons/drawings';
import { Svg } from '../icons/Svg';

const RENAME_MAX = 50;

/** The first rows of a group, and "Show More" for the rest. */
function useShownRows(groupKey: string, items: ClassifyItem[]) {
  const shown = useAppState((s) => s.categoryShown[groupKey] ?? GROUP_ROWS);
  return { rows: items.slice(0, shown), hidden: Math.max(0, items.length - shown) };
}

function ShowMore({ groupKey, hidden, total }: { groupKey: string; hidden: number; total: number }) {
  const t = useT();
  const store = useAppStore();
  if (hidden <= 0) return null;
  return (
    <button type="button" className="zq-btn zq-classify-more" data-show-more={groupKey} onClick={() => showAllRows(store, groupKey, total)}>
      {t('showMoreCount', { count: hidden })}
    </button>
  );
}

/** The file's icon and name, with its folder beside it unless `bare`. */
function FileCell({ item, bare = false }: { item: ClassifyItem; bare?: boolean }) {
  return (
    <>
      <SmallFileIcon path={item.file_path} name={item.file_name} className="zq-classify-row-icon" />
      <span className="zq-classify-row-name" title={item.file_path}>
        {item.file_name}
        {!bare && <span className="zq-classify-row-dir">{parentDir(item.file_path)}</span>}
      </span>
    </>
  );
}

/** One file of a category or of the unclassified group: where it goes, and how sure the plan is. */
function ItemRow({ item, fallback, confident }: { item: ClassifyItem; fallback: string; confident: boolean }) {
  const mode = useAppState((s) => s.classifyMode);
  return (
    <div className="zq-classify-row" data-item-path={item.file_path}>
      <FileCell item={item} />
      {mode === 'tag' ? (
        <span className="zq-classify-row-tag">{categoryLabel(item.category_id, item.tag || fallback)}</span>
      ) : (
        <span className="zq-classify-row-target">→ {item.target_folder}</span>
      )}
      {confident ? (
        <span className="zq-classify-row-conf">{percent(item.confidence)}%</span>
      ) : (
        <span className="zq-classify-row-conf danger">—</span>
      )}
    </div>
  );
}

function RenameField({ groupKey }: { groupKey: string }) {
  const store = useAppStore();
  const text = useAppState((s) => s.renameText);
  const ref = useRef<HTMLInputElement>(null);
  const ended = useRef(false);
  useEffect(() => {
    ref.current?.select();
  }, []);
  const finish = (apply: boolean) => {
    if (ended.current) return;
    ended.current = true;
    if (apply) renameCategory(store, groupKey, store.get().renameText);
    else cancelRename(store);
  };
  return (
    <input
      ref={ref}
      className="zq-classify-rename"
      autoFocus
      maxLength={RENAME_MAX}
      value={text}
      data-rename-input={groupKey}
      onClick={(e) => e.stopPropagation()}
      onChange={(e) => typeRenameText(store, e.target.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(true);
        else if (e.key === 'Escape') finish(false);
      }}
      onBlur={() => finish(true)}
    />
  );
}

/** An icon button of a group header; pressing it does not fold the group. */
function HeadButton({ icon, label, action, onPress }: { icon: string; label: string; action: string; onPress: () => void }) {
  return (
    <button
      type="button"
      className="zq-btn-icon zq-classify-head-btn"
      title={label}
      aria-label={label}
      data-action={action}
      onClick={(e) => {
        e.stopPropagation();
        onPress();
      }}
    >
      <ButtonIcon name={icon} size={14} />
    </button>
  );
}

/** A category of the plan: a header that folds it, with rename and delete, and its files. */
function CategoryGroupView({ group }: { group: CategoryGroup }) {
  const t = useT();
  const store = useAppStore();
  const mode = useAppState((s) => s.classifyMode);
  const collapsed = useAppState((s) => s.categoryCollapsed[group.key] === true);
  const renaming = useAppState((s) => s.renamingCategory === group.key);
  const { rows, hidden } = useShownRows(group.key, group.items);
  const label = categoryLabel(group.id, group.key);
  const target = group.items[0]?.target_folder ?? '';
  return (
    <div
      className="zq-classify-group"
      data-category={group.key}
      style={{ ['--cat-accent' as string]: categoryColour(group.id, group.key) }}
    >
      <div className="zq-classify-group-head" onClick={() => toggleCategory(store, group.key)}>
        <span className={collapsed ? 'zq-classify-caret folded' : 'zq-classify-caret'}>▾</span>
        <span className="zq-classify-group-icon">
          {mode === 'tag' ? (
            <Svg size={14} strokeWidth={1.8}>
              <path d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9z" />
              <circle cx="7.5" cy="7.5" r="1.5" />
            </Svg>
          ) : (
            <Svg size={14} strokeWidth={1.8}>
              {KIND_DRAWINGS.folder}
            </Svg>
          )}
        </span>
        {renaming ? (
          <RenameField groupKey={group.key} />
        ) : (
          <>
            <span className="zq-classify-group-name" title={group.key}>
              {label}
            </span>
            {mode === 'move' && target !== '' && (
              <span className="zq-classify-target" title={target}>
                {target}
              </span>
            )}
            <HeadButton
              icon="rename"
              label={t('catRename')}
              action="rename-category"
              onPress={() => startRename(store, group.key, label)}
            />
            <HeadButton icon="delete" label={t('catDelete')} action="delete-category" onPress={() => deleteCategory(store, group.key)} />
          </>
        )}
        <span className="zq-classify-group-count">{group.items.length}</span>
      </div>
      {!collapsed && (
        <>
          {rows.map((item, i) => (
            <ItemRow key={`${item.file_path}#${i}`} item={item} fallback={group.key} confident />
          ))}
          <ShowMore groupKey={group.key} hidden={hidden} total={group.items.length} />
        </>
      )}
    </div>
  );
}

/** A group without actions: the protected or the unclassified files. */
function FixedGroup({
  groupKey,
  title,
  items,
  row,
}: {
  groupKey: string;
  title: string;
  items: ClassifyItem[];
  row: (item: ClassifyItem) => ReactNode;
}) {
  const t = useT();
  const { rows, hidden } = useShownRows(groupKey, items);
  return (
    <div
      className={groupKey === PROTECTED_GROUP ? 'zq-classify-group protected' : 'zq-classify-group unclassified'}
      data-category={groupKey}
    >
      <div className="zq-classify-group-head">
        <span className="zq-classify-group-name">{title}</span>
        <span className="zq-classify-group-count">{t('filesCount', { count: items.length })}</span>
      </div>
      {rows.map((item, i) => (
        <Fragment key={`${item.file_path}#${i}`}>{row(item)}</Fragment>
      ))}
      <ShowMore groupKey={groupKey} hidden={hidden} total={items.length} />
    </div>
  );
}

function ProtectedRow({ item }: { item: ClassifyItem }) {
  return (
    <div className="zq-classify-row" data-item-path={item.file_path}>
      <FileCell item={item} bare />
      <span className="zq-classify-row-reason">{item.protection_reason}</span>
    </div>
  );
}

/** The plan's groups: protected files, the categories largest first, then the unclassified files. */
export function PlanGroups({ plan }: { plan: ClassifyPlan }) {
  const t = useT();
  return (
    <div className="zq-classify-groups">
      {plan.protected.length > 0 && (
        <FixedGroup
          groupKey={PROTECTED_GROUP}
          title={`🛡️ ${t('protectedFiles')}`}
          items={plan.protected}
          row={(item) => <ProtectedRow item={item} />}
        />
      )}
      {categoryGroups(plan).map((group) => (
        <CategoryGroupView key={group.key} group={group} />
      ))}
      {plan.unclassified.length > 0 && (
        <FixedGroup
          groupKey={UNCLASSIFIED_GROUP}
          title={t('unclassified')}
          items={plan.unclassified}
          row={(item) => <ItemRow item={item} fallback="" confident={false} />}
        />
      )}
    </div>
  );
}
