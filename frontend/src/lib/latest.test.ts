import { describe, expect, it } from 'vitest';
import { latestRequest } from './latest';

describe('latestRequest', () => {
  it.each([
    { steps: 'take', current: [true] },
    { steps: 'take take', current: [false, true] },
    { steps: 'take drop', current: [false] },
    { steps: 'take drop take', current: [false, true] },
  ])('after "$steps" only the latest request is current', ({ steps, current }) => {
    const latest = latestRequest();
    const ids: number[] = [];
    for (const step of steps.split(' ')) {
      if (step === 'take') ids.push(latest.take());
      else latest.drop();
    }
    expect(ids.map((id) => latest.isCurrent(id))).toEqual(current);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('numbers from 1 and tells the last one', () => {
    const latest = latestRequest();
    expect(latest.last).toBe(0);
    expect(latest.take()).toBe(1);
    latest.drop();
    expect(latest.last).toBe(2);
    expect(latest.take()).toBe(3);
  });
});
