/**
 * The origin of the Collections service, fixed when the document is built
 * (scheme, host and port, no "/" at its end). Request paths are appended to it.
 */
export const API_BASE_URL: string = __API_BASE_URL__;
