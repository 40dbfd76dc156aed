// Values the build writes into the bundle; see frontend/vite.config.ts.
import type { AgentRoster } from './auth/roster';

declare global {
  const __API_BASE_URL__: string;
  const __AGENT_ROSTER__: AgentRoster;
}
