import { describe, expect, it } from 'vitest';
import { JsonPieceReader, readJsonInSlices } from './json-in-slices';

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

/** A response whose body arrives as `chunks` of bytes. */
function streamed(chunks: Uint8Array[], failAtEnd = false): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      if (failAtEnd) controller.error(new TypeError('network error'));
      else controller.close();
    },
  });
  return new Response(body, { status: 200 });
}

describe('readJsonInSlices', () => {
  it('reads a body split inside its characters, BOM and all, as Response.json() does', async () => {
    const text = '\ufeff[{"patientName":"Ɛfua 😀"},"é"]';
    const bytes = new TextEncoder().encode(text);
    const expected = await new Response(bytes).json();
    for (let cut = 0; cut <= bytes.length; cut += 1) {
      const response = streamed([bytes.slice(0, cut), bytes.slice(cut)]);
      expect(await readJsonInSlices(response)).toEqual(expected);
    }
  });

  it('reads one chunk of megabytes whole', async () => {
    const list = Array.from({ length: 20_000 }, (_, index) => ({ id: `TXN-${index}`, amount: index }));
    const bytes = new TextEncoder().encode(JSON.stringify(list));
    expect(await readJsonInSlices(streamed([bytes]))).toEqual(list);
  });

  it.each([
    ['a body lost on the way', streamed([new TextEncoder().encode('[1,2')], true), TypeError],
    ['a body cut short', streamed([new TextEncoder().encode('[1,2')]), SyntaxError],
    ['an empty body', new Response(null, { status: 200 }), SyntaxError],
    ['invalid UTF-8 outside a string', streamed([new Uint8Array([0x5b, 0xff, 0x5d])]), SyntaxError],
  ])('fails on %s', async (_what, response, kind) => {
    await expect(readJsonInSlices(response)).rejects.toBeInstanceOf(kind);
  });
});
