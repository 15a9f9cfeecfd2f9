import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("./assets", import.meta.url));
// The interface reads the product's name and version from the repository's produit.json.
const produit = fileURLToPath(new URL("../produit.json", import.meta.url));

export default defineConfig({
  root,
  publicDir: "public",
  base: "/",
  plugins: [react()],
  server: { fs: { allow: [fileURLToPath(new URL(".", import.meta.url)), produit] } },
  build: {
    outDir: fileURLToPath(new URL("./dist", import.meta.url)),
    emptyOutDir: true,
    assetsDir: "assets",
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
      },
    },
  },
  test: {
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["engine/**/*.test.ts", "engine/**/*.test.tsx", "access/**/*.test.ts", "access/**/*.test.tsx", "documents/**/*.test.ts", "documents/**/*.test.tsx", "assets/**/*.test.ts", "assets/**/*.test.tsx"],
    environment: "node",
    setupFiles: ["./vitest.setup.ts"],
  },
});
