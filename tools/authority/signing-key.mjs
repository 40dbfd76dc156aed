// Makes the demo authority's signing key: a fresh P-256 key for ES256, never
// kept in the repository. Writes the private key set that Glewlwyd signs with
// and the public key set that the Collections service verifies with.
//
//   node tools/authority/signing-key.mjs PRIVATE_JWKS PUBLIC_JWKS
import { generateKeyPairSync, randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';

const [privatePath, publicPath] = process.argv.slice(2);
if (!privatePath || !publicPath) {
  console.error('usage: signing-key.mjs PRIVATE_JWKS PUBLIC_JWKS');
  process.exit(2);
}
const { privateKey, publicKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
const kid = `zuvo-demo-${randomBytes(6).toString('hex')}`;
const label = { kid, alg: 'ES256', use: 'sig' };
writeFileSync(privatePath, JSON.stringify({ keys: [{ ...privateKey.export({ format: 'jwk' }), ...label }] }), {
  mode: 0o600,
});
writeFileSync(publicPath, JSON.stringify({ keys: [{ ...publicKey.export({ format: 'jwk' }), ...label }] }, null, 2));
console.log(kid);
