import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { deferred, signIn } from '../test-support/desk-harness';
import type { CredentialCheck } from '@/auth/credential-check';
import { SignInScreen } from './sign-in-screen';
import { DESK_TEST_MS } from '@/test-limits';

function showScreen(credentialCheck: CredentialCheck) {
  const onSignIn = vi.fn();
  render(
    <SignInScreen
      subtitle="Agent Desktop — Collection Point"
      role="Collection Agent"
      fallbackName="Edem Kpodo"
      onSignIn={onSignIn}
      credentialCheck={credentialCheck}
    />,
  );
  return { user: userEvent.setup({ delay: null }), onSignIn };
}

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
    const check = vi.fn<CredentialCheck>().mockResolvedValue(true);
    const { user, onSignIn } = showScreen(check);
    await signIn(user, typed, ' pass word ');
    expect(check).toHaveBeenCalledWith(checked, ' pass word ');
    expect(onSignIn).toHaveBeenCalledTimes(1);
    expect(onSignIn).toHaveBeenCalledWith(agentName);
  });

  it('submits on Enter in the password field without leaving the page', async () => {
    const check = vi.fn<CredentialCheck>().mockResolvedValue(true);
    const { user, onSignIn } = showScreen(check);
    await user.type(screen.getByLabelText('Username'), 'e.kpodo');
    await user.type(screen.getByLabelText('Password'), 'secret{Enter}');
    expect(onSignIn).toHaveBeenCalledWith('e.kpodo');
  });

  it('notes the check while it runs and one refusal text afterwards, with the button enabled', async () => {
    const answer = deferred<boolean>();
    const { user, onSignIn } = showScreen(() => answer.promise);
    await signIn(user, 'nobody');
    expect(screen.getByRole('status')).toHaveTextContent('Checking credentials…');
    expect(screen.getByRole('status')).toHaveClass('text-sm', 'text-slate-500');
    expect(signInButton()).toBeEnabled();
    answer.resolve(false);
    expect(await screen.findByText('User name or password not recognised.')).toBeInTheDocument();
    expect(onSignIn).not.toHaveBeenCalled();
    expect(signInButton()).toBeEnabled();
    expect(signInButton()).toHaveTextContent('Sign in as Collection Agent');
  });

  it('treats a check that fails outright as a refusal', async () => {
    const { user, onSignIn } = showScreen(() => Promise.reject(new Error('roster unreadable')));
    await signIn(user, 'e.kpodo');
    expect(await screen.findByText('User name or password not recognised.')).toBeInTheDocument();
    expect(onSignIn).not.toHaveBeenCalled();
  });

  it('lets only the latest attempt decide when an earlier check answers late', async () => {
    const first = deferred<boolean>();
    const second = deferred<boolean>();
    const check = vi.fn<CredentialCheck>().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { user, onSignIn } = showScreen(check);
    await signIn(user, 'intruder', 'guess');
    await user.clear(screen.getByLabelText('Username'));
    await user.type(screen.getByLabelText('Username'), 'e.kpodo');
    await user.click(signInButton());
    // The first answer settles before the second, so by the time the refusal
    // shows, the stale acceptance has had every chance to sign in.
    first.resolve(true);
    second.resolve(false);
    expect(await screen.findByText('User name or password not recognised.')).toBeInTheDocument();
    expect(onSignIn).not.toHaveBeenCalled();
  });
});
