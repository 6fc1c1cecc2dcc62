#!/usr/bin/env node
// Stand-in for sorvanta-headless in the relay's own tests: the same line protocol.
import readline from 'node:readline';

const out = (msg) => process.stdout.write(JSON.stringify(msg) + '\n');

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const { id, cmd, args } = JSON.parse(line);
  switch (cmd) {
    case 'echo':
      return out({ id, ok: args });
    case 'fail':
      return out({ id, err: `Not found: ${args.path}` });
    case 'emit_then_answer':
      out({ event: args.event, payload: args.payload });
      return out({ id, ok: null });
    case 'late':
      // answers out of order: after the next request
      setTimeout(() => out({ id, ok: 'late' }), 50);
      return;
    case 'get_platform_info':
      return out({
        id,
        ok: {
          os: 'linux',
          is_mobile: false,
          home: '/home/tester',
          separator: '/',
          quick_access: [
            { label: 'Home', icon_type: 'home', path: '/home/tester' },
            { label: 'Desktop', icon_type: 'desktop', path: '/home/tester/Desktop' },
            { label: 'Documents', icon_type: 'documents', path: '/home/tester/Documents' },
            { label: 'Downloads', icon_type: 'downloads', path: '/home/tester/Downloads' },
          ],
        },
      });
    case 'crash':
      process.stdout.write('not json\n');
      process.exit(3);
      return;
    default:
      return out({ id, err: `unknown command ${cmd}` });
  }
});
