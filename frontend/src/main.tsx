import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AgentDesk } from './screens/agent-desk';
import { DrawingGuard } from './screens/drawing-guard';
import './theme.css';

// The page holds nothing but this mount point; the desk owns all the rest.
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <DrawingGuard>
      <AgentDesk />
    </DrawingGuard>
  </StrictMode>,
);
