import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DrawingGuard } from './drawing-guard';

function FaultyPart({ value }: { value: unknown }): string {
  // React throws on an object child, as it would for a record of the wrong shape.
  return value as string;
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('DrawingGuard', () => {
  it('draws its children while they draw', () => {
    render(
      <DrawingGuard>
        <FaultyPart value="Ama Mensah" />
      </DrawingGuard>,
    );
    expect(screen.getByText('Ama Mensah')).toBeInTheDocument();
  });

  it('puts a note and a way back in place of a part that throws while drawing, instead of a blank window', () => {
    // React reports the caught fault on the console; the test needs no copy of it.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const reload = vi.fn();
    vi.stubGlobal('location', { ...window.location, reload });
    render(
      <DrawingGuard>
        <FaultyPart value={{ first: 'Ama' }} />
      </DrawingGuard>,
    );
    expect(screen.getByText('The desk could not be drawn. Start it again and sign in.')).toBeInTheDocument();
    screen.getByRole('button', { name: 'Start the desk again' }).click();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
