import { ButtonIcon } from '../icons';

export interface MenuItemProps {
  /** The item's name: its `data-item` and its icon. */
  name: string;
  label: string;
  onClick: () => void;
  /** The keyboard shortcut shown at the right. */
  hint?: string;
}

/** One item of the context menu: icon, label and shortcut. */
export function MenuItem({ name, label, onClick, hint }: MenuItemProps) {
  return (
    <button type="button" className="zq-ctx-item" data-item={name} onClick={onClick}>
      <ButtonIcon name={name} />
      <span>{label}</span>
      {hint && <span className="zq-ctx-shortcut">{hint}</span>}
    </button>
  );
}

/** Closes the menu, then does the item's work. */
export type MenuAct = (work: () => void) => () => void;
