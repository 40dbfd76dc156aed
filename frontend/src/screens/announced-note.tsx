import { cn } from '@/kit';

export interface AnnouncedNoteProps {
  /** The note; the paragraph is on the page only while this is not empty. */
  text: string;
  /** Classes of the note's paragraph, after its own small grey ones. */
  className?: string;
  /** Classes of the region that holds it. */
  regionClassName?: string;
}

/**
 * A card's note line that a screen reader reads out. Screen readers announce
 * what changes inside a live region only when the region was on the page
 * before the change, so the region stays for as long as its card does, empty
 * while there is no note, and the paragraph comes and goes inside it. The
 * region is the only live element (the paragraph has no role), so each note
 * is announced once.
 */
export function AnnouncedNote({ text, className, regionClassName }: AnnouncedNoteProps) {
  return (
    <div role="status" className={regionClassName}>
      {text !== '' && <p className={cn('text-sm text-slate-500', className)}>{text}</p>}
    </div>
  );
}
