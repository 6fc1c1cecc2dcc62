import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './components/app/App';
import { getShell } from './lib/shell';
import './styles/index.css';

// Install the bridge before anything renders, so the shell can reach the page at once.
getShell();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
