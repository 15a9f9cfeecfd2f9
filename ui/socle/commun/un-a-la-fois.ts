// A task asked for again while it runs is not run beside itself: it runs once more right after,
// however many times it was asked meanwhile.

/**
 * Wraps `tache` so that calls never overlap; calls during a run give exactly one more run after it,
 * unless `arrete()` says to stop by then. The returned function resolves when its runs are over.
 */
export function unALaFois(tache: () => Promise<unknown>, arrete: () => boolean = () => false): () => Promise<void> {
  let enVol = false;
  let encore = false;
  return async () => {
    if (enVol) {
      encore = true;
      return;
    }
    enVol = true;
    try {
      do {
        encore = false;
        await tache();
      } while (encore && !arrete());
    } finally {
      enVol = false;
    }
  };
}
