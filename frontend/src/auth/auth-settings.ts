/** Where and as whom the desk asks for tokens; fixed when the document is built. */
export interface AuthSettings {
  /** The token endpoint of the sign-in authority, a whole address. */
  tokenUrl: string;
  /** The desk's OAuth client id; empty when the authority takes the grant without one. */
  clientId: string;
  /** The scope asked for, space-separated; empty to leave it to the authority. */
  scope: string;
}

export const AUTH_SETTINGS: AuthSettings = {
  tokenUrl: __AUTH_TOKEN_URL__,
  clientId: __AUTH_CLIENT_ID__,
  scope: __AUTH_SCOPE__,
};

/** Minutes without activity after which the desk ends the sign-in; 0 never does. */
export const IDLE_LOCK_MINUTES: number = __IDLE_LOCK_MINUTES__;
