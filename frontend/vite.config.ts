import { defineConfig } from 'vitest/config';

// One HTML page, one script, one stylesheet: the desktop program embeds exactly these three files.
const relay = process.env.SORVANTA_RELAY; // e.g. http://127.0.0.1:4173 while developing against the relay

export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2020',
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 1420,
    strictPort: true,
    proxy: relay
      ? {
          '/ipc': relay,
          '/events': relay,
          '/asset': relay,
          '/__relay': relay,
        }
      : undefined,
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}', 'tests/**/*.test.{ts,mjs}'],
    restoreMocks: true,
  },
});
