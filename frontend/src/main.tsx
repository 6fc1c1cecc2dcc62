import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './components/app/App';
import { getShell } from './lib/shell';
import { startEarly } from './lib/state/startup';
import './styles/index.css';

// Install the bridge before anything renders, so the shell can reach the page at once; the
// start-up's first questions leave now, and their answers come while the page renders.
getShell();
startEarly();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
