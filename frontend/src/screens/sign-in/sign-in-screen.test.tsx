import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, signIn } from '../test-support/desk-harness';
import type { CredentialCheck } from '@/auth/credential-check';
import type { GrantOutcome } from '@/auth/token-grant';
import { OPENING_NOTE_DELAY_MS, SignInScreen } from './sign-in-screen';
import { DESK_TEST_MS } from '@/test-limits';

const ACCEPTED: GrantOutcome = { kind: 'accepted', grant: { accessToken: 'opaque-token-1' } };
const REFUSED: GrantOutcome = { kind: 'refused' };

/** A JWT whose payload holds `claims`; the signature is never read by the desk. */
const jwt = (claims: object) => `eyJhbGciOiJSUzI1NiJ9.${btoa(JSON.stringify(claims)).replace(/=+$/, '')}.c2ln`;

function showScreen(credentialCheck: CredentialCheck, notice?: string) {
  const onSignIn = vi.fn();
  render(
    <SignInScreen
      subtitle="Agent Desktop — Collection Point"
      role="Collection Agent"
      fallbackName="Edem Kpodo"
      onSignIn={onSignIn}
      notice={notice}
      credentialCheck={credentialCheck}
    />,
  );
  return { user: userEvent.setup({ delay: null }), onSignIn };
}

afterEach(() => {
  vi.useRealTimers();
});

const signInButton = () => screen.getByRole('button', { name: 'Sign in as Collection Agent' });

describe('SignInScreen', { timeout: DESK_TEST_MS }, () => {
  it('shows the bank, the subtitle and an empty form with the focus in the user name', () => {
    showScreen(vi.fn());
    expect(screen.getByText('Orvu Community Bank')).toBeInTheDocument();
    expect(screen.getByText('Agent Desktop — Collection Point')).toBeInTheDocument();
    const userName = screen.getByLabelText('Username');
    const password = screen.getByLabelText('Password');
    expect(userName).toHaveFocus();
    expect(userName).toHaveAttribute('autocomplete', 'username');
    expect(userName).toHaveAttribute('placeholder', 'e.kpodo');
    expect(password).toHaveAttribute('type', 'password');
    expect(password).toHaveAttribute('autocomplete', 'current-password');
    expect(password).toHaveAttribute('placeholder', '••••••••');
    expect(userName).toHaveValue('');
    expect(password).toHaveValue('');
  });

  it.each([
    ['e.kpodo', 'e.kpodo', 'e.kpodo'],
    ['  Ama  Owusu  ', 'Ama  Owusu', 'Ama  Owusu'],
    ['', '', 'Edem Kpodo'],
    ['   ', '', 'Edem Kpodo'],
  ])('user name %j is checked as %j and signs in as %j', async (typed, checked, agentName) => {
    const check = vi.fn<CredentialCheck>().mockResolvedValue(ACCEPTED);
    const { user, onSignIn } = showScreen(check);
    await signIn(user, typed, ' pass word ');
    expect(check).toHaveBeenCalledWith(checked, ' pass word ');
    expect(onSignIn).toHaveBeenCalledTimes(1);
    expect(onSignIn).toHaveBeenCalledWith(agentName, ACCEPTED.grant);
  });

  it('signs in under the name the authority put in the token, not the one typed', async () => {
    const grant = { accessToken: jwt({ sub: '42', preferred_username: 'e.kpodo' }), refreshToken: 'r', expiresIn: 300 };
    const { user, onSignIn } = showScreen(() => Promise.resolve({ kind: 'accepted', grant }));
    await signIn(user, ' E.Kpodo ');
    expect(onSignIn).toHaveBeenCalledWith('e.kpodo', grant);
  });

  it('submits on Enter in the password field without leaving the page', async () => {
    const check = vi.fn<CredentialCheck>().mockResolvedValue(ACCEPTED);
    const { user, onSignIn } = showScreen(check);
    await user.type(screen.getByLabelText('Username'), 'e.kpodo');
    await user.type(screen.getByLabelText('Password'), 'secret{Enter}');
    expect(onSignIn).toHaveBeenCalledWith('e.kpodo', ACCEPTED.grant);
  });

  it('notes the check while it runs and one refusal text afterwards, with the button enabled', async () => {
    const answer = deferred<GrantOutcome>();
    const { user, onSignIn } = showScreen(() => answer.promise);
    await signIn(user, 'nobody');
    expect(screen.getByRole('status')).toHaveTextContent('Checking credentials…');
    expect(screen.getByText('Checking credentials…')).toHaveClass('text-sm', 'text-slate-500');
    expect(signInButton()).toBeEnabled();
    answer.resolve(REFUSED);
    expect(await screen.findByText('User name or password not recognised.')).toBeInTheDocument();
    expect(onSignIn).not.toHaveBeenCalled();
    expect(signInButton()).toBeEnabled();
    expect(signInButton()).toHaveTextContent('Sign in as Collection Agent');
  });

  it.each<[string, GrantOutcome | Error, string]>([
    ['a refusal', REFUSED, 'User name or password not recognised.'],
    [
      'an unreachable authority',
      { kind: 'unreachable' },
      'The sign-in service could not be reached. Check the connection and try again.',
    ],
    [
      'a misconfigured authority',
      { kind: 'failed', status: 503 },
      'The sign-in service could not sign you in (error 503). Try again shortly.',
    ],
    [
      'a check that fails outright',
      new Error('boom'),
      'The sign-in service could not be reached. Check the connection and try again.',
    ],
  ])('after %s shows its note, stays, and empties the password field', async (_what, outcome, note) => {
    const check = () => (outcome instanceof Error ? Promise.reject(outcome) : Promise.resolve(outcome));
    const { user, onSignIn } = showScreen(check);
    await signIn(user, 'e.kpodo', 'pass-typed-once');
    await screen.findByText(note);
    expect(screen.getByRole('status')).toHaveTextContent(note);
    expect(screen.getByLabelText('Password')).toHaveValue('');
    expect(screen.getByLabelText('Username')).toHaveValue('e.kpodo');
    expect(onSignIn).not.toHaveBeenCalled();
  });

  it('keeps its note in one live region that is on the page, empty, before the first note arrives', async () => {
    const answer = deferred<GrantOutcome>();
    const { user } = showScreen(() => answer.promise);
    const region = screen.getByRole('status');
    expect(region).toBeEmptyDOMElement();
    await signIn(user, 'e.kpodo');
    expect(region).toHaveTextContent('Checking credentials…');
    answer.resolve(REFUSED);
    await screen.findByText('User name or password not recognised.');
    expect(screen.getByRole('status')).toBe(region);
    expect(region.querySelectorAll('[role], [aria-live]')).toHaveLength(0);
  });

  it('writes the note it opens with into its region after the region is on the page, until the next attempt', async () => {
    const answer = deferred<GrantOutcome>();
    const { user } = showScreen(() => answer.promise, 'Your sign-in has ended. Sign in again to continue.');
    const region = screen.getByRole('status');
    expect(region).toBeEmptyDOMElement();
    await waitFor(() => expect(region).toHaveTextContent('Your sign-in has ended. Sign in again to continue.'));
    await signIn(user, 'e.kpodo');
    expect(region).toHaveTextContent('Checking credentials…');
  });

  it('lets an attempt begun before the opening note is written keep its own note', async () => {
    // Only the page's timers stand still, so the press surely comes before the note.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const answer = deferred<GrantOutcome>();
    showScreen(() => answer.promise, 'Your sign-in has ended. Sign in again to continue.');
    act(() => fireEvent.click(signInButton()));
    await act(() => vi.advanceTimersByTimeAsync(OPENING_NOTE_DELAY_MS * 2));
    expect(screen.getByRole('status')).toHaveTextContent('Checking credentials…');
  });

  it('lets only the latest attempt decide when an earlier check answers late', async () => {
    const first = deferred<GrantOutcome>();
    const second = deferred<GrantOutcome>();
    const check = vi.fn<CredentialCheck>().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { user, onSignIn } = showScreen(check);
    await signIn(user, 'intruder', 'guess');
    await user.clear(screen.getByLabelText('Username'));
    await user.type(screen.getByLabelText('Username'), 'e.kpodo');
    await user.click(signInButton());
    // The first answer settles before the second, so by the time the refusal
    // shows, the stale acceptance has had every chance to sign in.
    first.resolve(ACCEPTED);
    second.resolve(REFUSED);
    expect(await screen.findByText('User name or password not recognised.')).toBeInTheDocument();
    expect(onSignIn).not.toHaveBeenCalled();
  });
});
