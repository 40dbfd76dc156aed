import { useEffect, useState, type FormEvent } from 'react';
import { agentNameFor } from '@/auth/agent-name';
import { verifyCredentials, type CredentialCheck } from '@/auth/credential-check';
import type { TokenGrant } from '@/auth/token-grant';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/kit';
import { Landmark, LogIn } from '@/glyphs';
import { AnnouncedNote } from '../announced-note';
import { TurnCounter } from '../turn-counter';
import { SIGN_IN_NOTES, outcomeNote } from './sign-in-notes';

// Screen readers can miss a note written into a live region in the same
// moment the region is put on the page, so the note the screen opens with
// follows its empty region after this long.
export const OPENING_NOTE_DELAY_MS = 100;

export interface SignInScreenProps {
  /** The line under the bank's name. */
  subtitle: string;
  /** The role named on the sign-in button. */
  role: string;
  /** The agent name used when the user name is left blank. */
  fallbackName: string;
  /** Called once, with the agent name and the token granted, when the check accepts. */
  onSignIn: (agentName: string, grant: TokenGrant) => void;
  /** A note to show on opening, such as why the agent is asked to sign in again. */
  notice?: string;
  /** The credential check; the sign-in authority the document was built for unless a test passes its own. */
  credentialCheck?: CredentialCheck;
}

/** The only way into the desk: asks for a user name and password and hands back the agent name. */
export function SignInScreen({
  subtitle,
  role,
  fallbackName,
  onSignIn,
  notice = '',
  credentialCheck = verifyCredentials,
}: SignInScreenProps) {
  const [userName, setUserName] = useState('');
  const [password, setPassword] = useState('');
  const [note, setNote] = useState('');
  const [attempts] = useState(() => new TurnCounter());

  useEffect(() => {
    if (notice === '') return;
    // An attempt begun meanwhile has a note of its own, which stays.
    const timer = setTimeout(() => setNote((shown) => (shown === '' ? notice : shown)), OPENING_NOTE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    // The button stays enabled while a check runs; a later press starts a new
    // attempt and the earlier one's answer no longer counts.
    const attempt = attempts.begin();
    const name = userName.trim();
    setNote(SIGN_IN_NOTES.checking);
    const outcome = await credentialCheck(name, password).catch(() => ({ kind: 'unreachable' }) as const);
    if (!attempts.isLatest(attempt)) return;
    if (outcome.kind !== 'accepted') {
      // The password is not kept past its check: the agent types it again.
      setPassword('');
      setNote(outcomeNote(outcome));
      return;
    }
    onSignIn(agentNameFor(outcome.grant.accessToken, name, fallbackName), outcome.grant);
  }

  return (
    <div className="flex min-h-screen items-center justify-center bg-slate-50 p-6">
      <Card className="w-full max-w-sm">
        <CardHeader className="items-center text-center">
          <div className="mx-auto mb-2 flex size-12 items-center justify-center rounded-xl bg-primary text-primary-foreground">
            <Landmark className="size-6" />
          </div>
          <CardTitle>Orvu Community Bank</CardTitle>
          <CardDescription>{subtitle}</CardDescription>
        </CardHeader>
        <CardContent>
          <form className="space-y-4" onSubmit={(event) => void submit(event)}>
            <div className="space-y-2">
              <Label htmlFor="username">Username</Label>
              <Input
                id="username"
                autoFocus
                autoComplete="username"
                placeholder="e.kpodo"
                value={userName}
                onChange={(event) => setUserName(event.target.value)}
              />
            </div>
            <div className="space-y-2">
              <Label htmlFor="password">Password</Label>
              <Input
                id="password"
                type="password"
                autoComplete="current-password"
                placeholder="••••••••"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
            </div>
            <AnnouncedNote text={note} />
            <Button type="submit" className="w-full">
              <LogIn className="size-4" />
              Sign in as {role}
            </Button>
          </form>
        </CardContent>
      </Card>
    </div>
  );
}
