import { Component, type ReactNode } from 'react';
import { Button } from '@/kit';

interface DrawingGuardState {
  failed: boolean;
}

/**
 * The last resort against a fault while drawing. React unmounts the whole
 * tree on a throw that no boundary catches, which leaves the window blank
 * with no way on; this puts a note and a way to start the desk again in its
 * place. Answers are checked before they reach the screens, so nothing the
 * service sends should ever bring this up.
 */
export class DrawingGuard extends Component<{ children: ReactNode }, DrawingGuardState> {
  override state: DrawingGuardState = { failed: false };

  static getDerivedStateFromError(): DrawingGuardState {
    return { failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="flex min-h-screen items-center justify-center bg-slate-50 p-6">
        <div className="space-y-4 text-center">
          <p className="text-sm text-slate-500">The desk could not be drawn. Start it again and sign in.</p>
          <Button onClick={() => window.location.reload()}>Start the desk again</Button>
        </div>
      </div>
    );
  }
}
