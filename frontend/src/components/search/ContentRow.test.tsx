// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { ContentRow } from './ContentRow';

afterEach(cleanup);

describe('content match row', () => {
  it.each([
    ['emoji before the match', '🎉🎉 party time', 3, 8, 'party'],
    ['CJK match', '今天的会议记录', 3, 5, '会议'],
    ['astral CJK before the match', '𠮷野家 menu', 4, 8, 'menu'],
  ])('marks the whole match: %s', (_name, line, start, end, marked) => {
    const result = { path: '/d/a.txt', name: 'a.txt', line_number: 2, line_content: line, match_start: start, match_end: end };
    const { container } = render(<ContentRow result={result} onOpen={() => {}} />);
    expect(container.querySelector('mark')!.textContent).toBe(marked);
    expect(container.querySelector('.zq-content-row-match')!.textContent).toBe(line);
  });
});
