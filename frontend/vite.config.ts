// Builds the desk's web document into dist/ at the repository root: one page,
// one script module, one stylesheet and the font subsets, with content-hashed
// names, beside the page icon and the files of public/ (the two logos), which
// keep their names. The build settings come from the environment:
//   API_BASE_URL     the Collections service origin
//   AUTH_TOKEN_URL   the token endpoint the sign-in screen asks
//   AUTH_CLIENT_ID   the desk's client id there
//   AUTH_SCOPE       the scope the desk asks for
//   IDLE_LOCK_MINUTES  minutes without activity before the desk asks for a
//                    new sign-in (15 unless given; 0 never)
// A development build falls back to the local service and the demo authority;
// `vite build --mode release` (make release) needs the first three given.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vite';
import type { Plugin } from 'vite';
import { BuildSettingError, readBuildSettings } from './build/build-settings.ts';
import type { BuildSettings } from './build/build-settings.ts';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The build settings, or the end of the build with one plain line: a stack trace would only bury the reason. */
function buildSettings(release: boolean): BuildSettings {
  try {
    return readBuildSettings(process.env, { release });
  } catch (error) {
    if (!(error instanceof BuildSettingError)) throw error;
    console.error(`Build setting refused: ${error.message}`);
    process.exit(1);
  }
}

/**
 * Puts the page icon at /favicon.svg, the fixed path the page names, rather
 * than under a hashed name in assets/ (the page's link is marked vite-ignore).
 */
function pageIcon(): Plugin {
  return {
    name: 'zuvo-page-icon',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'favicon.svg', source: readFileSync(path.join(here, 'favicon.svg')) });
    },
  };
}

export default defineConfig(({ mode }) => {
  const settings = buildSettings(mode === 'release');
  return {
    root: here,
    plugins: [react(), tailwindcss(), pageIcon()],
    resolve: { alias: { '@': path.join(here, 'src') } },
    define: {
      __API_BASE_URL__: JSON.stringify(settings.apiBaseUrl),
      __AUTH_TOKEN_URL__: JSON.stringify(settings.authTokenUrl),
      __AUTH_CLIENT_ID__: JSON.stringify(settings.authClientId),
      __AUTH_SCOPE__: JSON.stringify(settings.authScope),
      __IDLE_LOCK_MINUTES__: JSON.stringify(settings.idleLockMinutes),
    },
    build: {
      outDir: path.join(here, '..', 'dist'),
      emptyOutDir: true,
      // Every file comes from the application's own embedded table, so
      // nothing is gained by inlining small assets into the script.
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      rollupOptions: {
        output: {
          entryFileNames: 'assets/index-[hash].js',
          assetFileNames: 'assets/[name]-[hash][extname]',
        },
      },
    },
  };
});
