import { createElement } from 'react';
import type { ReactNode, SVGProps } from 'react';

export interface GlyphProps extends Omit<SVGProps<SVGSVGElement>, 'color'> {
  /** Width and height in pixels, unless a size class overrides them. */
  size?: number | string;
  /** The stroke colour; by default the text colour around the glyph. */
  color?: string;
  strokeWidth?: number | string;
  /** Keeps the line's width in pixels at any size. */
  absoluteStrokeWidth?: boolean;
  /** A tooltip; like an aria- prop or a role, it makes the glyph visible to assistive technology. */
  title?: string;
}

/** One element of a glyph's drawing: its tag and attributes. */
export type GlyphElement = readonly [
  tag: 'path' | 'rect' | 'circle' | 'line',
  attributes: Record<string, string | number>,
];

/** Joins class lists with single spaces, dropping empty and repeated entries; no conflict resolution. */
function joinMarkers(...lists: (string | undefined)[]): string {
  const words = lists.flatMap((list) => (list ?? '').split(/\s+/)).filter((word) => word !== '');
  return [...new Set(words)].join(' ');
}

/** A glyph speaks to assistive technology only when it is given something to say. */
function isLabelled(props: Record<string, unknown>, hasChildren: boolean): boolean {
  return (
    hasChildren || Object.keys(props).some((name) => name.startsWith('aria-') || name === 'role' || name === 'title')
  );
}

/**
 * Makes a glyph component: an outline drawing on a 24 by 24 grid, stroked
 * with round caps and joins. Its marker classes never contain "size-", so a
 * button's default glyph size still applies to it.
 */
export function createGlyph(name: string, drawing: readonly GlyphElement[]) {
  function Glyph({
    size = 24,
    color = 'currentColor',
    strokeWidth = 2,
    absoluteStrokeWidth = false,
    className,
    children,
    ...props
  }: GlyphProps) {
    const hasChildren = children !== undefined && children !== null && children !== false;
    const width = absoluteStrokeWidth ? (Number(strokeWidth) * 24) / Number(size) : strokeWidth;
    return (
      <svg
        xmlns="http://www.w3.org/2000/svg"
        width={size}
        height={size}
        viewBox="0 0 24 24"
        fill="none"
        stroke={color}
        strokeWidth={width}
        strokeLinecap="round"
        strokeLinejoin="round"
        className={joinMarkers('glyph', `glyph-${name}`, className)}
        aria-hidden={isLabelled(props, hasChildren) ? undefined : 'true'}
        {...props}
      >
        {drawing.map(([tag, attributes], index) => createElement(tag, { key: index, ...attributes }))}
        {children as ReactNode}
      </svg>
    );
  }
  Glyph.displayName = name;
  return Glyph;
}
