import { BUTTON_DRAWINGS } from './drawings';
import { Svg } from './Svg';

export interface ButtonIconProps {
  name: string;
  size?: number;
}

/** Icon of an action button; unknown names draw nothing. */
export function ButtonIcon({ name, size = 16 }: ButtonIconProps) {
  const drawing = Object.hasOwn(BUTTON_DRAWINGS, name) ? BUTTON_DRAWINGS[name] : undefined;
  if (drawing === undefined) return null;
  return (
    <Svg size={size} strokeWidth={1.8} className="zq-btn-icon-svg">
      {drawing}
    </Svg>
  );
}
