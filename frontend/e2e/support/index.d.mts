// Types of ./index.mjs for the TypeScript journeys (the support modules are
// plain ES modules so the render bench can run them under node directly).
import type { BrowserContext } from 'playwright-core';

export interface DeskUnderTest {
  /** The origin serving the built document. */
  pageUrl: string;
  /** The stand-in Collections service the build talks to. */
  serviceUrl: string;
  /** The token endpoint of the stand-in sign-in authority the build signs in at. */
  tokenUrl: string;
  close(): Promise<void>;
}

export interface StandInState {
  /** "METHOD /path" of every request the service answered since the last reset, POST bodies appended. */
  requests: string[];
  answering: boolean;
  /** Every request the service received since the last reset, refused ones and preflights included, as JSON text. */
  wire: string[];
  /** Every request the authority received since the last reset, as JSON text of method, URL, headers and body. */
  tokenRequests: string[];
}

export function startDeskUnderTest(): Promise<DeskUnderTest>;

/** The Authorization header of the demo agent, signed in afresh at `tokenUrl`. */
export function demoBearer(tokenUrl: string, scope?: string): Promise<string>;

/** Reads `path` of the service directly, with a token the demo agent got at `tokenUrl`. */
export function readService(serviceUrl: string, tokenUrl: string, path: string): Promise<unknown>;

export interface DeskBehindFaultProxy {
  /** The origin serving a build of the document that talks to the proxy. */
  pageUrl: string;
  /** The Collections service itself, behind the proxy. */
  serviceUrl: string;
  /** Whether that is the real zuvo-collections binary rather than the stand-in. */
  realService: boolean;
  /** The token endpoint of the stand-in sign-in authority the build signs in at. */
  tokenUrl: string;
  proxy: {
    /** While on, each payment reaches the service but its answer never reaches the browser. */
    loseAnswers(on: boolean): void;
    /**
     * While set, each answer's body goes through `rewrite` on its way to the
     * browser: it returns the body to send instead (undefined: the service's
     * own), and the answer waits until it has. null passes answers on again.
     */
    rewriteAnswers(
      rewrite:
        | ((
            request: { method: string; path: string },
            body: string,
          ) => string | undefined | Promise<string | undefined>)
        | null,
    ): void;
    stats(): { paymentsForwarded: number; answersLost: number };
  };
  close(): Promise<void>;
}

export function startDeskBehindFaultProxy(): Promise<DeskBehindFaultProxy>;

/**
 * reset: fresh invoices and `shift` transactions under `agent`, every
 * `foreignEvery`-th (default 12, 0 none) under another agent, and every
 * invoice's patient called `patientName` when one is given;
 * answering: drop every connection while false; delay: hold answers `ms`;
 * revoke: the authority revokes every token it issued; authority: the
 * authority drops every connection while `answering` is false;
 * requests: read the request logs.
 */
export function controlStandIn(
  serviceUrl: string,
  action: 'reset' | 'answering' | 'delay' | 'revoke' | 'authority' | 'requests',
  body?: {
    shift?: number;
    agent?: string;
    foreignEvery?: number;
    patientName?: string;
    answering?: boolean;
    ms?: number;
  },
): Promise<StandInState>;

/** `accessibility`: the browser keeps its accessibility tree from the start, as it does while a screen reader runs. */
export function startBrowser(
  viewport?: { width: number; height: number },
  options?: { accessibility?: boolean },
): Promise<{ context: BrowserContext; close(): Promise<void> }>;

export interface Authority {
  /** The exact `iss` of its tokens. */
  issuer: string;
  /** Its token endpoint. */
  tokenUrl: string;
  /** The file of its public keys, for the service's --jwks. */
  jwks: string;
  /** The `aud` its tokens name: the scope the desk asks for. */
  audience: string;
  close(): Promise<void>;
}

export interface DeskWithAuthority {
  /** The origin serving a build of the document that signs in at the authority. */
  pageUrl: string;
  /** The real Collections service, which accepts only the authority's tokens. */
  serviceUrl: string;
  /** The authority's token endpoint. */
  tokenUrl: string;
  close(): Promise<void>;
}

/** True when the demo authority (Glewlwyd) is installed here. */
export function authorityAvailable(): boolean;
/** The zuvo-collections program of this checkout's build, or null when there is none. */
export function collectionsBinary(): string | null;
/** `tokenSeconds`: how long the authority's access tokens live (an hour unless given). */
export function startDeskWithAuthority(binary: string, options?: { tokenSeconds?: number }): Promise<DeskWithAuthority>;
