// @ts-check
// What the journeys and the render bench use to put the desk up in a browser.
export { startBrowser } from './browser.mjs';
export { controlStandIn, demoBearer, readService, startDeskUnderTest } from './desk-under-test.mjs';
export { startDeskBehindFaultProxy } from './desk-behind-fault-proxy.mjs';
export { authorityAvailable } from './authority-process.mjs';
export { collectionsBinary } from './collections-process.mjs';
export { startDeskWithAuthority } from './desk-with-authority.mjs';
