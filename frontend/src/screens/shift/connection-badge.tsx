import { Wifi } from '@/glyphs';
import { Badge } from '@/kit';

/** Whether the Collections service answered the last shift-list fetch; a screen reader announces each change. */
export function ConnectionBadge({ connected }: { connected: boolean }) {
  return connected ? (
    <Badge variant="outline" role="status" className="border-emerald-200 bg-emerald-50 text-emerald-700">
      <Wifi className="mr-1 size-3" />
      Local server connected
    </Badge>
  ) : (
    <Badge variant="outline" role="status" className="border-amber-200 bg-amber-50 text-amber-700">
      <Wifi className="mr-1 size-3" />
      Offline — queue pending
    </Badge>
  );
}
