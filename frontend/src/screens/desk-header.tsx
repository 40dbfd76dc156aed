import { memo } from 'react';
import { Landmark, LogOut } from '@/glyphs';
import { Button } from '@/kit';
import { ConnectionBadge } from './shift/connection-badge';

export interface DeskHeaderProps {
  agentName: string;
  role: string;
  subtitle: string;
  connected: boolean;
  onSignOut: () => void;
}

/** The desk's header: the bank on the left; the connection badge, the agent and "Sign out" on the right. */
export const DeskHeader = memo(function DeskHeader({
  agentName,
  role,
  subtitle,
  connected,
  onSignOut,
}: DeskHeaderProps) {
  return (
    <header className="border-b bg-white">
      <div className="flex items-center justify-between gap-4 px-6 py-4">
        <div className="flex items-center gap-3">
          <div className="flex size-10 items-center justify-center rounded-lg bg-primary text-primary-foreground">
            <Landmark className="size-5" />
          </div>
          <div>
            <h1 className="text-base leading-tight font-semibold text-slate-900">Orvu Community Bank</h1>
            <div className="text-xs text-slate-500">{subtitle}</div>
          </div>
        </div>
        <div className="flex items-center gap-3">
          <ConnectionBadge connected={connected} />
          <div className="text-right">
            <div className="text-sm font-medium text-slate-900">{agentName}</div>
            <div className="text-xs text-slate-500">{role}</div>
          </div>
          <Button variant="ghost" size="sm" onClick={onSignOut}>
            <LogOut className="size-4" />
            Sign out
          </Button>
        </div>
      </div>
    </header>
  );
});
