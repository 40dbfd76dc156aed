// The sign-in screen's credential check: the user name and password go to the
// sign-in authority's token endpoint, and nowhere else.
import { passwordGrant, type GrantOutcome } from './token-grant';

export type CredentialCheck = (userName: string, password: string) => Promise<GrantOutcome>;

/** The check the sign-in screen uses: a password grant at the authority this document was built for. */
export const verifyCredentials: CredentialCheck = (userName, password) => passwordGrant(userName, password);
