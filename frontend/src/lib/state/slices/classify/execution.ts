/** A reviewed plan being carried out: under way, failed, tagged or done with. */
import { mostTaggedCategory } from '../../../classify/plan';
import type { ClassifyPlan } from '../../../types';
import type { AppStore } from '../../appStore';

export function beginExecution(store: AppStore): void {
  store.set({ classifyExecuting: true, classifyError: '' });
}

/** The plan stays, with the failure shown above it. */
export function failExecution(store: AppStore, error: string): void {
  store.set({ classifyError: error });
}

export function endExecution(store: AppStore): void {
  store.set({ classifyExecuting: false });
}

/** The plan's tags were added: the category that got the most files is offered to view. */
export function markTagged(store: AppStore, plan: ClassifyPlan): void {
  store.set({ taggedCategory: mostTaggedCategory(plan), classifyDone: true });
}

/** The plan is done with: neither it nor its result shows any longer. */
export function dropPlan(store: AppStore): void {
  store.set({ classifyPlan: null, classifyDone: false });
}
