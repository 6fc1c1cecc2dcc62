import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// An effect callback returns nothing or a clean-up function. React calls whatever it returns when the
// effect ends, so a returned value that is not a function (a Promise from an async callback, or what a
// DOM method happens to give back in one browser) throws then and takes the page down.

const EFFECT_HOOKS = new Set(['useEffect', 'useLayoutEffect', 'useInsertionEffect']);

const FUNCTION_NODES = new Set(['ArrowFunctionExpression', 'FunctionExpression']);

/** The hook a call names, as `useEffect(...)` or `React.useEffect(...)`. */
function hookName(callee) {
  if (callee.type === 'Identifier') return callee.name;
  if (callee.type === 'MemberExpression' && !callee.computed && callee.property.type === 'Identifier') return callee.property.name;
  return null;
}

/** A returned value that is known to be a clean-up: a function written in place, or a name holding one. */
function isCleanup(node) {
  return node === null || FUNCTION_NODES.has(node.type) || node.type === 'Identifier';
}

/** The `return` statements of `body` that belong to it, not to the functions nested in it. */
function ownReturns(body) {
  const found = [];
  const visit = (node) => {
    if (!node || typeof node.type !== 'string') return;
    if (node.type === 'ReturnStatement') found.push(node);
    if (FUNCTION_NODES.has(node.type) || node.type === 'FunctionDeclaration' || node.type === 'ClassBody') return;
    for (const [key, value] of Object.entries(node)) {
      if (key === 'parent') continue;
      if (Array.isArray(value)) value.forEach(visit);
      else if (value && typeof value === 'object') visit(value);
    }
  };
  for (const statement of body.body) visit(statement);
  return found;
}

const effectReturns = {
  meta: {
    type: 'problem',
    docs: { description: 'An effect callback returns nothing or a clean-up function' },
    messages: {
      async: 'An effect callback may not be async: React would call the Promise it returns as the clean-up.',
      value: 'An effect callback returns nothing or a clean-up function; this returns the value of an expression. Wrap it in braces.',
    },
    schema: [],
  },
  create(context) {
    return {
      CallExpression(node) {
        if (!EFFECT_HOOKS.has(hookName(node.callee))) return;
        const callback = node.arguments[0];
        if (!callback || !FUNCTION_NODES.has(callback.type)) return;
        if (callback.async) {
          context.report({ node: callback, messageId: 'async' });
          return;
        }
        if (callback.body.type !== 'BlockStatement') {
          if (!FUNCTION_NODES.has(callback.body.type)) context.report({ node: callback.body, messageId: 'value' });
          return;
        }
        for (const ret of ownReturns(callback.body)) {
          if (!isCleanup(ret.argument)) context.report({ node: ret, messageId: 'value' });
        }
      },
    };
  },
};

// What a store carries per page lives in its runtime (each slice's part beside its state), made with the store: a
// module-level map keyed by store hides per-store state where no one sees it end with its store.

/** Whether `node` runs when its module loads, outside any function. */
function atModuleLevel(node) {
  for (let n = node.parent; n; n = n.parent) {
    if (FUNCTION_NODES.has(n.type) || n.type === 'FunctionDeclaration') return false;
  }
  return true;
}

/** The name of a type written as a plain reference (`AppStore`, `Store<S>`), else null. */
function typeName(type) {
  return type?.type === 'TSTypeReference' && type.typeName.type === 'Identifier' ? type.typeName.name : null;
}

const noStoreKeyedMap = {
  meta: {
    type: 'problem',
    docs: { description: 'No module-level map keyed by store: per-store state belongs in the store runtime' },
    messages: {
      map: "Per-store state belongs in the store's runtime (the slice's part, beside its state), not in a module-level {{kind}}.",
    },
    schema: [],
  },
  create(context) {
    return {
      NewExpression(node) {
        if (node.callee.type !== 'Identifier' || !atModuleLevel(node)) return;
        const kind = node.callee.name;
        const key = typeName((node.typeArguments ?? node.typeParameters)?.params[0]);
        const keyedByStore = key !== null && /Store$/.test(key);
        if (kind === 'WeakMap' || ((kind === 'Map' || kind === 'WeakSet') && keyedByStore)) {
          context.report({ node, messageId: 'map', data: { kind } });
        }
      },
    };
  },
};

// The screen the main column shows changes only through `showView` (lib/state/page/), so every
// change of view goes through the one operation that owns it.

const VIEW_OWNER = /[\\/]lib[\\/]state[\\/]page[\\/]/;

/** Whether `node` is the key `currentView` of an object literal or a member. */
const namesCurrentView = (node) => !node.computed && (node.key ?? node.property)?.name === 'currentView';

const showViewOnly = {
  meta: {
    type: 'problem',
    docs: { description: 'currentView changes only through showView' },
    messages: { write: 'The view changes only through showView (lib/state/page/), not by writing currentView.' },
    schema: [],
  },
  create(context) {
    if (VIEW_OWNER.test(context.filename)) return {};
    const insideSet = (node) => {
      for (let n = node.parent; n; n = n.parent) {
        if (n.type === 'CallExpression' && n.callee.type === 'MemberExpression' && n.callee.property.name === 'set') return true;
      }
      return false;
    };
    return {
      Property(node) {
        if (node.parent.type === 'ObjectExpression' && namesCurrentView(node) && insideSet(node))
          context.report({ node, messageId: 'write' });
      },
      AssignmentExpression(node) {
        if (node.left.type === 'MemberExpression' && namesCurrentView(node.left)) context.report({ node, messageId: 'write' });
      },
    };
  },
};

// A component changes the shared state through the operations of the slice that owns it, never by
// writing the store itself: `store.set(...)`, or `useAppStore().set(...)`.

/** Whether `node` is the page's store: a name `store` or a call of `useAppStore()`. */
const isStore = (node) =>
  (node.type === 'Identifier' && node.name === 'store') ||
  (node.type === 'CallExpression' && node.callee.type === 'Identifier' && node.callee.name === 'useAppStore');

const noStoreSet = {
  meta: {
    type: 'problem',
    docs: { description: "A component writes no state itself: it calls the owning slice's operation" },
    messages: { set: 'A component writes no state itself: call the operation of the slice that owns the keys (lib/state/slices/).' },
    schema: [],
  },
  create(context) {
    return {
      CallExpression(node) {
        const callee = node.callee;
        if (callee.type !== 'MemberExpression' || callee.computed || callee.property.name !== 'set') return;
        if (isStore(callee.object)) context.report({ node, messageId: 'set' });
      },
    };
  },
};

const sorvantaPlugin = {
  rules: {
    'effect-returns': effectReturns,
    'no-store-keyed-map': noStoreKeyedMap,
    'show-view': showViewOnly,
    'no-store-set': noStoreSet,
  },
};

export default defineConfig(
  { ignores: ['dist/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  // As the compiler's own check: a key taken out by destructuring beside a rest is not unused.
  { rules: { '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }] } },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks, sorvanta: sorvantaPlugin },
    languageOptions: { globals: globals.browser },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'sorvanta/effect-returns': 'error',
      'sorvanta/no-store-keyed-map': 'error',
      'sorvanta/show-view': 'error',
    },
  },
  // Tests arrange the state they start from as they need it.
  { files: ['src/**/*.test.{ts,tsx}'], rules: { 'sorvanta/show-view': 'off' } },
  // A component asks its slice's operations; the commands and the writes are theirs.
  {
    files: ['src/components/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}'],
    rules: {
      'sorvanta/no-store-set': 'error',
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/lib/api'],
              importNames: ['callCommand'],
              message: 'A component calls no command itself: the slice operation that owns the state does.',
            },
          ],
        },
      ],
    },
  },
  // The test scripts run in Node; the browser scripts' page functions run in the page.
  { files: ['*.{js,ts}', 'tests/**/*.{mjs,ts}'], languageOptions: { globals: globals.node } },
  { files: ['tests/browser/**/*.mjs'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
);
