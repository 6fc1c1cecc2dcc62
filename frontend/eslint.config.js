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

const sorvantaPlugin = { rules: { 'effect-returns': effectReturns } };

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
    },
  },
  // The test scripts run in Node; the browser scripts' page functions run in the page.
  { files: ['*.{js,ts}', 'tests/**/*.{mjs,ts}'], languageOptions: { globals: globals.node } },
  { files: ['tests/browser/**/*.mjs'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
);
