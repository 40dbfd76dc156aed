// Prints the OpenID Connect plugin instance of the demo authority, as
// Glewlwyd's administration API takes it: ES256 access tokens carrying the
// agent's user name as preferred_username, the password grant (without an
// ID token) and the refresh grant, and nothing else.
//
//   node tools/authority/plugin-instance.mjs ISSUER PRIVATE_JWKS TOKEN_SECONDS
import { readFileSync } from 'node:fs';

const [issuer, keysPath, tokenSeconds] = process.argv.slice(2);
const keys = JSON.parse(readFileSync(keysPath, 'utf8'));
const parameters = {
  iss: issuer,
  'jwt-type': 'ecdsa',
  'jwt-key-size': '256',
  'jwks-private': JSON.stringify(keys),
  'default-kid': keys.keys[0].kid,
  'jwks-show': true,
  'access-token-duration': Number(tokenSeconds),
  'refresh-token-duration': 43200,
  'refresh-token-rolling': true,
  'code-duration': 600,
  'allow-non-oidc': true,
  'auth-type-password-enabled': true,
  'auth-type-refresh-enabled': true,
  'auth-type-code-enabled': false,
  'auth-type-token-enabled': false,
  'auth-type-client-enabled': false,
  'auth-type-device-enabled': false,
  'auth-type-implicit-enabled': false,
  'auth-type-none-enabled': false,
  'subject-type': 'public',
  'service-documentation': '',
  'op-policy-uri': '',
  'op-tos-uri': '',
  'additional-parameters': [{ 'user-parameter': 'username', 'token-parameter': 'preferred_username' }],
  claims: [],
  'name-claim': 'no',
  'email-claim': 'no',
  'scope-claim': 'no',
  'address-claim': { type: 'no' },
  'pkce-allowed': false,
  'introspection-revocation-allowed': false,
  'register-client-allowed': false,
  'session-management-allowed': false,
  'request-parameter-allow': false,
  'encrypt-out-token-allow': false,
};
console.log(JSON.stringify({ module: 'oidc', name: 'oidc', display_name: 'OpenID Connect', enabled: true, parameters }));
