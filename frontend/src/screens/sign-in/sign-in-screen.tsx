import { useState, type FormEvent } from 'react';
import { verifyCredentials, type CredentialCheck } from '@/auth/credential-check';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, Input, Label } from '@/kit';
import { Landmark, LogIn } from '@/glyphs';
import { TurnCounter } from '../turn-counter';

export interface SignInScreenProps {
  /** The line under the bank's name. */
  subtitle: string;
  /** The role named on the sign-in button. */
  role: string;
  /** The agent name used when the user name is left blank. */
  fallbackName: string;
  /** Called once, with the agent name, when the check accepts. */
  onSignIn: (agentName: string) => void;
  /** The credential check; the agent roster built into the document unless a test passes its own. */
  credentialCheck?: CredentialCheck;
}

type Note = 'checking' | 'refused' | null;

// One text for an unknown user and a wrong password, so the screen never
// tells which user names exist.
const NOTE_TEXT = {
  checking: 'Checking credentials…',
  refused: 'User name or password not recognised.',
} as const;

/** The only way into the desk: asks for a user name and password and hands back the agent name. */
export function SignInScreen({
  subtitle,
  role,
  fallbackName,
  onSignIn,
  credentialCheck = verifyCredentials,
}: SignInScreenProps) {
  const [userName, setUserName] = useState('');
  const [password, setPassword] = useState('');
  const [note, setNote] = useState<Note>(null);
  const [attempts] = useState(() => new TurnCounter());

  async function submit(event: FormEvent) {
    event.preventDefault();
    // The button stays enabled while a check runs; a later press starts a new
    // attempt and the earlier one's answer no longer counts.
    const attempt = attempts.begin();
    const name = userName.trim();
    setNote('checking');
    const accepted = await credentialCheck(name, password).catch(() => false);
    if (!attempts.isLatest(attempt)) return;
    if (!accepted) {
      setNote('refused');
      return;
    }
    onSignIn(name === '' ? fallbackName : name);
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
            {note !== null && (
              <p className="text-sm text-slate-500" role="status">
                {NOTE_TEXT[note]}
              </p>
            )}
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
