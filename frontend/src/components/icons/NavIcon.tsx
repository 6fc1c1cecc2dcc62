import { NAV_DRAWINGS } from './drawings';
import { Svg } from './Svg';

/** Navigation icon name; unknown names are drawn as home. */
export function navIconType(name: string | undefined): string {
  return name && Object.hasOwn(NAV_DRAWINGS, name) ? name : 'home';
}

export interface NavIconProps {
  type?: string;
  size?: number;
}

/** Icon of a place (sidebar, bottom navigation, sheets). */
export function NavIcon({ type, size = 18 }: NavIconProps) {
  return (
    <Svg size={size} strokeWidth={1.8}>
      {NAV_DRAWINGS[navIconType(type)]}
    </Svg>
  );
}
