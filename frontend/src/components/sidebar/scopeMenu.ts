export interface Rect {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface MenuPlacement {
  left: number;
  width: number;
  /** Set when the menu opens downwards. */
  top?: number;
  /** Set when the menu opens upwards: distance of its bottom edge from the page's bottom. */
  bottom?: number;
}

export const OPTION_HEIGHT = 32;

/**
 * Where the scope menu goes: at least 240 wide, kept 8 px inside the page; upwards
 * when it does not fit below the button and there is more room above.
 */
export function scopeMenuPlacement(button: Rect, options: number, page: { width: number; height: number }): MenuPlacement {
  const width = Math.max(button.width, 240);
  const left = Math.max(8, Math.min(button.left, page.width - width - 8));
  const height = options * OPTION_HEIGHT + 16;
  const below = page.height - button.bottom;
  const above = button.top;
  if (below < height + 8 && above > below) return { left, width, bottom: page.height - button.top + 4 };
  return { left, width, top: button.bottom + 4 };
}
