// Values the build writes into the bundle; see frontend/vite.config.ts.
declare global {
  const __API_BASE_URL__: string;
  const __AUTH_TOKEN_URL__: string;
  const __AUTH_CLIENT_ID__: string;
  const __AUTH_SCOPE__: string;
  const __IDLE_LOCK_MINUTES__: number;
}

export {};
