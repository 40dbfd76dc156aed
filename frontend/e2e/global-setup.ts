// Builds the document and starts the stand-in service and authority and the page server
// once for every journey file; the files reach them through `inject`.
import type { TestProject } from 'vitest/node';
import { startDeskUnderTest } from './support/index.mjs';

declare module 'vitest' {
  export interface ProvidedContext {
    pageUrl: string;
    serviceUrl: string;
    tokenUrl: string;
  }
}

export default async function setup(project: TestProject) {
  const desk = await startDeskUnderTest();
  project.provide('pageUrl', desk.pageUrl);
  project.provide('serviceUrl', desk.serviceUrl);
  project.provide('tokenUrl', desk.tokenUrl);
  return desk.close;
}
