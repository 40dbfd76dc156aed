// Lint rules of the web document and its build tools.
import js from '@eslint/js';
import checkFile from 'eslint-plugin-check-file';
import { importX } from 'eslint-plugin-import-x';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  {
    // The C++ tree and tools/ have their own tools.
    ignores: [
      'dist/',
      'build*/',
      'node_modules/',
      'shell/',
      'native/',
      'collections/',
      'frontend/e2e/.output/',
      'tools/',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['frontend/src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  {
    files: ['frontend/vite.config.ts', 'vitest.config.ts', 'frontend/e2e/**', 'tools/**/*.mjs', '*.js'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['frontend/**/*.{ts,tsx}', '*.ts'],
    plugins: { 'import-x': importX },
    settings: {
      'import-x/resolver-next': [createTypeScriptImportResolver({ project: 'tsconfig.json' })],
    },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-duplicates': 'error',
      // The kit and the glyphs are the bottom layer: screens build on them,
      // never the reverse.
      'import-x/no-restricted-paths': [
        'error',
        {
          zones: [
            {
              target: './frontend/src/kit',
              from: './frontend/src/screens',
              message: 'the kit must not know the screens',
            },
            {
              target: './frontend/src/glyphs',
              from: './frontend/src/screens',
              message: 'glyphs must not know the screens',
            },
            { target: './frontend/src/kit', from: './frontend/src/client', message: 'the kit fetches nothing' },
          ],
        },
      ],
    },
  },
  {
    files: ['frontend/**/*', 'tools/**/*'],
    ignores: ['frontend/fonts/**'],
    plugins: { 'check-file': checkFile },
    rules: {
      // One file-name rule for the whole front end: kebab-case.
      'check-file/filename-naming-convention': [
        'error',
        { '**/*.{ts,tsx,js,mjs,css,html,svg,json}': 'KEBAB_CASE' },
        { ignoreMiddleExtensions: true },
      ],
      'check-file/folder-naming-convention': ['error', { 'frontend/**/': 'KEBAB_CASE', 'tools/**/': 'KEBAB_CASE' }],
    },
  },
  {
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
);
