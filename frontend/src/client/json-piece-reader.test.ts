import { describe, expect, it } from 'vitest';
import { JsonPieceReader } from './json-piece-reader';

/** `text` read through the scanner in the pieces that cutting it at `cuts` gives. */
function readInPieces(text: string, cuts: number[]): unknown {
  const reader = new JsonPieceReader();
  let from = 0;
  for (const cut of [...cuts, text.length]) {
    reader.push(text.slice(from, cut));
    from = cut;
  }
  return reader.end();
}

/** What JSON.parse makes of `text`: its value, or the kind of error it throws. */
function parsed(text: string): { value: unknown } | { error: string } {
  try {
    return { value: JSON.parse(text) as unknown };
  } catch (error) {
    return { error: (error as Error).name };
  }
}

function readOutcome(text: string, cuts: number[]): { value: unknown } | { error: string } {
  try {
    return { value: readInPieces(text, cuts) };
  } catch (error) {
    return { error: (error as Error).name };
  }
}

/** Texts JSON.parse takes, of every shape a scanner cutting at commas could trip over. */
const READABLE = [
  '[]',
  ' \n\t[ \r ] \n',
  '[1]',
  '[1,2,3]',
  '[{"a":1},{"b":[1,2,{"c":"]"}]}]',
  String.raw`["a,b", "c\"d", "e\\", "f\\\"g", "{[", "]}", "\u005d\u002c"]`,
  '[{"name":"Ama, \\"Mensah\\" [senior] {x}","amount":1.5e3}, null, true, false, -0.5, "", [], {}]',
  '[[[[[]]]], [[], [[]]]]',
  '["Ɛ̃ 😀 \u2028"]',
  '{"transactions":[1,2]}',
  '{"error":"Not found"}',
  'null',
  '"text"',
  '42',
];

/** Texts JSON.parse refuses: each must fail here too, however it is cut. */
const UNREADABLE = [
  '',
  '   ',
  '[',
  '[1',
  '[1,',
  '[1,]',
  '[,1]',
  '[,]',
  '[1,,2]',
  '[1 2]',
  '[1}',
  '[{]}',
  '[{"a":1]',
  '[{"a":[}]]',
  '["open]',
  String.raw`["a\"]`,
  '[1]]',
  '[1] x',
  '[1][2]',
  '[1]\u00a0',
  '\u00a0[1]',
  '[01]',
  "['a']",
  '[{"a":1,}]',
  '["tab\there"]',
  '<html>Bad gateway</html>',
  '{"a":1',
];

describe('JsonPieceReader', () => {
  it.each([...READABLE, ...UNREADABLE].map((text) => [text]))(
    'reads %j as JSON.parse does, cut at every place',
    (text) => {
      const expected = parsed(text);
      for (let cut = 0; cut <= text.length; cut += 1) expect(readOutcome(text, [cut])).toEqual(expected);
      // Every character a piece of its own.
      expect(
        readOutcome(
          text,
          Array.from({ length: text.length }, (_, index) => index),
        ),
      ).toEqual(expected);
    },
  );

  it('reads a long list in many batches, every element once and in order, cut anywhere', () => {
    const list = Array.from({ length: 3000 }, (_, index) => ({
      id: `TXN-${index}`,
      patientName: index % 7 === 0 ? `Name, with "quotes" and ] } [ { \\ ${index}` : `Patient ${index}`,
      amount: index / 4,
      lines: [index, [index], { deep: [index] }],
    }));
    const text = JSON.stringify(list, null, 1);
    for (const size of [1, 7, 4096, 32_768, 70_001]) {
      const cuts = [];
      for (let at = size; at < text.length; at += size) cuts.push(at);
      expect(readInPieces(text, cuts)).toEqual(list);
    }
  });

  it('refuses a long list with one broken element far down, and one cut short', () => {
    const text = JSON.stringify(Array.from({ length: 5000 }, (_, index) => ({ id: index })));
    const broken = text.replace('{"id":4321}', '{"id":4321,}');
    expect(() => readInPieces(broken, [100_000])).toThrow(SyntaxError);
    expect(() => readInPieces(text.slice(0, -1), [100_000])).toThrow(SyntaxError);
    expect(() => readInPieces(text.slice(0, text.lastIndexOf(',')), [])).toThrow(SyntaxError);
  });
});
